#pragma once

#include <QString>

// The line printed after a finished merge, with the current local time.
QString mergeDoneMessage();
