/*
 * Exports marked functions while the library is built, otherwise imports them.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(TARVIK_ENGINE_LIBRARY)
#  define TARVIK_ENGINE_EXPORT Q_DECL_EXPORT
#else
#  define TARVIK_ENGINE_EXPORT Q_DECL_IMPORT
#endif
