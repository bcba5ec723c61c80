// Where the platform's settings store of this test process lives: a folder of its own,
// so that test executables running side by side do not share one store. Tests that
// point the store elsewhere put it back here.
#pragma once

#include <QString>

const QString& TestPlatformSettingsPath();
