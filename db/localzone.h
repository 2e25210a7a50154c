#pragma once

// Local time conversions of the C library look at the zone file again on every call while TZ
// is unset; reading thousands of time stamps then costs a file-system lookup each. Naming the
// default zone in TZ once keeps the loaded zone (same zone, same rules). Does nothing when TZ
// is set already.
void keepLocalZoneLoaded();
