/*
 * Sorts keys from escape-sequence bytes by arrival gap and charset.
 */
#include "term/EscapeSequenceFilter.h"

bool EscapeSequenceFilter::Swallows(uint8_t byte, int64_t atMs) {
  if (keys_.InSequence() && atMs - lastMs_ > EscapeTimeMs) keys_.CutShort();
  lastMs_ = atMs;
  // Set for each byte, since Use() may change the charset between two.
  keys_.UseC1(line_.InUse() == Charset::Cp437 ? C1::Controls : C1::Text);
  return keys_.Take(byte) != KeySequenceReader::Step::Key;
}
