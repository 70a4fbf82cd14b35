#pragma once

#include "testReports.h"

#include "documents/deviceTestCase.h"

class cProject;

// A program's cases on its device's simulated chip, told one line each as the function cases are,
// and kept in item for the reports. False when the device's compiler or the chip's simulator is
// missing (said on standard error; every case of the item then fails with it).
bool testProgram(const cProject& project, const QString& device, const QVector<DeviceTestCase>& cases, int timeLimitMs,
                 ItemTests* item);
