#pragma once
// A host that hands the door no line (descriptor 0 or 1 closed) must not let
// the door's own pipe or files take those numbers: the line would then be the
// door's own pipe. Placeholders that the line refuses (0 not readable, 1 not
// writable) hold them; call this before anything else opens a descriptor.
void HoldClosedStandardDescriptors();
