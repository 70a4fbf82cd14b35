#pragma once

// Loads Qt's own Russian texts (standard buttons, file dialogs, context menus of line edits)
// into the application once; false when the catalogue is not installed.
bool installQtTranslations();
