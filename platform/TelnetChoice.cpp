#include "platform/TelnetChoice.h"

#include <strings.h>

#include <cstring>

TelnetSetting ReadTelnetSetting(const char* value) {
  if (!value || !*value || strcasecmp(value, "auto") == 0) return {};
  if (strcasecmp(value, "on") == 0) return {.Choice = TelnetChoice::On};
  if (strcasecmp(value, "off") == 0) return {.Choice = TelnetChoice::Off};
  // Cut, so that a hostile environment cannot fill the log.
  std::string shown(value, strnlen(value, 40));
  return {.Problem = std::string(TelnetVariable) + "=" + shown + " is none of auto, on, off: auto is used"};
}
