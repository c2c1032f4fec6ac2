// SPDX-License-Identifier: GPL-3.0-or-later
#include "soak_options.h"

#include <cmath>

namespace soak {

// Lists the same defaults as the initial values in SoakOptions, which parseOptions starts from, so
// changing a default means changing both.
const char* const kUsage =
    "usage: soak [--bots N] [--servers S] [--minutes M] [--period SECONDS] [--spacing MS]\n"
    "            [--refuse SECONDS] [--flood SECONDS] [--kill-every SECONDS] [--change-every SECONDS]\n"
    "            [--users DATABASE]\n"
    "defaults: 200 bots, 8 servers, 15 minutes, 180 s periods, 1500 ms spacing, 10 s refusal,\n"
    "20 s flood, kills every 300 s (0: none), a change to the users database every 5 s (0: none),\n"
    "users in a temporary SQLite file (--users: a file or a postgresql:// address)\n";

// The number of whole periods that fit in the run, where the 1e-9 keeps a product that falls a
// hair short of a whole number from losing a period. At 15 minutes and 180 s this gives 900 / 180
// = 5, and at 2 minutes it gives floor(0.67) = 0, which parseOptions refuses.
int SoakOptions::periods() const { return int(std::floor(minutes * 60.0 / periodS + 1e-9)); }

namespace {

// A whole-number option: its flag, the SoakOptions member it sets through a pointer to member, and
// the inclusive range it accepts.
struct IntOption {
  const char* name;
  int SoakOptions::*field;
  int lowest;
  int highest;
};
const IntOption kIntOptions[] = {
    {"--bots", &SoakOptions::bots, 1, 2000},
    {"--servers", &SoakOptions::servers, 1, 64},
    {"--period", &SoakOptions::periodS, 10, 86400},
    {"--spacing", &SoakOptions::spacingMs, 0, 600000},
    {"--refuse", &SoakOptions::refuseS, 0, 3600},
    {"--flood", &SoakOptions::floodS, 0, 3600},
    {"--kill-every", &SoakOptions::killEveryS, 0, 86400},
    {"--change-every", &SoakOptions::changeEveryS, 0, 3600},
};

}  // namespace

// Reads the arguments as flag and value pairs, two at a time, so a repeated flag keeps its last
// value. The first bad pair ends parsing, and the schedule checks run only after every pair has
// been read.
std::optional<SoakOptions> parseOptions(const QStringList& arguments, QByteArray* error) {
  SoakOptions o;
  for (qsizetype i = 0; i < arguments.size(); i += 2) {
    const QString& name = arguments[i];
    // A flag left without a value at the end is an error and is not skipped.
    if (i + 1 >= arguments.size()) {
      *error = name.toLocal8Bit() + " needs a value";
      return std::nullopt;
    }
    const QString& value = arguments[i + 1];
    bool ok = false;
    if (name == "--users") {
      if (value.isEmpty()) {
        *error = "--users needs a file or a postgresql:// address";
        return std::nullopt;
      }
      o.users = value;
      continue;
    }
    if (name == "--minutes") {
      o.minutes = value.toDouble(&ok);
      // Writing !(minutes > 0) also refuses NaN, because every comparison with NaN is false.
      if (!ok || !(o.minutes > 0) || o.minutes > 10000) {
        *error = "--minutes needs a number of minutes above 0";
        return std::nullopt;
      }
      continue;
    }
    const IntOption* known = nullptr;
    for (const IntOption& option : kIntOptions) {
      if (name == QLatin1String(option.name)) known = &option;
    }
    if (!known) {
      *error = "unknown option " + name.toLocal8Bit();
      return std::nullopt;
    }
    // ok is false for text that is not a number and for a number that does not fit in an int.
    const int n = value.toInt(&ok);
    if (!ok || n < known->lowest || n > known->highest) {
      *error = QByteArray(known->name) + " needs a whole number from " + QByteArray::number(known->lowest) + " to " +
               QByteArray::number(known->highest);
      return std::nullopt;
    }
    o.*(known->field) = n;
  }
  // With the defaults this refuses, for example, --minutes 2, since 120 s holds no 180 s period.
  if (o.periods() < 1) {
    *error = "--minutes must hold at least one period";
    return std::nullopt;
  }
  // pasteLeadS cannot be set here and stays 2. With the defaults 2 + 10 + 20 + 5 = 37 fits in 180,
  // but --period 30 alone gives 37 > 30 and is refused.
  if (o.pasteLeadS + o.refuseS + o.floodS + 5 > o.periodS) {
    *error = "a period must hold the refusal, the flood and some time to come back";
    return std::nullopt;
  }
  return o;
}

}  // namespace soak
