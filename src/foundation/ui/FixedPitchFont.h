#pragma once
// The font of every box that lines text up in columns. The family a window
// names is what the machine's font matching makes of it: "Courier New" may
// come back as a font that fontconfig does not call monospaced yet draws at
// one pitch, or as a proportional one. What counts is what the font draws.

#include <QFont>

namespace korvi {

// Whether every character of a sample of narrow and wide ones ("i", "l",
// "W", "M", "-", ".", a blank, a digit) advances the pen by the same width.
bool DrawsAtFixedPitch(const QFont& font);

// `family` at `points`, matched as a typewriter face; where the machine's
// match does not draw at a fixed pitch, the desktop's fixed-width font at
// the same size.
QFont FixedPitchFont(const QString& family, double points);

}  // namespace korvi
