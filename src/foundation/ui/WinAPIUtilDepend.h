#pragma once
// Moving the highlighted items of one list box to another: the arrow buttons
// of every two-list selection window.

class QListWidget;

namespace korvi {

// Moves the highlighted items of source to the end of target (or their sorted
// place when target sorts). With sort, target is then ordered by the number
// before each item's first "." and renumbered without padding ("7. name").
// An empty source does nothing; a source without a highlighted item shows an
// "Info" box and neither list changes.
void ShiftList(QListWidget& source, QListWidget& target, bool sort);

}  // namespace korvi
