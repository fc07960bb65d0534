#pragma once

#include <QString>
#include <QStringList>

// A relative name is looked up from the current folder. When that folder has
// been deleted (or cannot be reached), the system's answers for such a name
// mislead: a missing input, an output that "does not exist". Returns the
// line that refuses the first relative name of names, with the reason, or
// nothing when none is relative or the current folder is there.
QString relativeNameRefusal(const QStringList &names);
