#pragma once

#include "words/CliWords.h"

#include <QString>

#include <optional>

// Why the merge will pass over the file at path, or nothing when it reads it
// or cannot reach it (the run then fails, naming it). Looked at before the
// run, so that the user hears of each file left out.
std::optional<PassedOver> whyPassedOver(const QString &path);
