#pragma once

// Qt's hash of a string, on a processor with VAES, builds its value in a 256-bit register
// and returns without marking the register's upper half unused (Qt 6.4's short-string
// path). Until something marks it so, every legacy SSE instruction on that thread pays for
// the dirty upper half, and Qt's pixel code is SSE: a grid thumbnail's smooth copy took
// 0.55 ms after one look-up in a QHash<QString> instead of 0.3. Every QHash or QSet of
// strings on a worker does that look-up.
namespace VectorUnit {

// Marks the upper halves of the vector registers unused (VZEROUPPER) where the processor
// has them; nothing elsewhere. Call right before Qt's pixel work.
void clearUpperHalves();

} // namespace VectorUnit
