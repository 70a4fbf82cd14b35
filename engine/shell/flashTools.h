#pragma once

#include "check/cFirmwareFlash.h"

#include <QObject>
#include <QString>

class QAction;
class cMainWindow;

// "Загрузить в устройство": builds the chosen device as "Собрать" does and writes its image to
// the board, asking for the device and the port only when there is a choice.
class FlashTools : public QObject
{
    Q_OBJECT

public:
    explicit FlashTools(cMainWindow* window);

    QAction* action() const { return m_action; }
    cFirmwareFlash* flash() const { return m_flash; }

private:
    void start();
    void built(bool cancelled);
    void flashed(cFirmwareFlash::Outcome outcome);

    cMainWindow* m_window;
    QAction* m_action;
    cFirmwareFlash* m_flash;
    QString m_device; // waiting for its build; empty when nothing waits
    QString m_port;
};
