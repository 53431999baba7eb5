#pragma once
// The option windows of the saturation measures find their controls by name.

namespace korvi::phylo {

template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

}  // namespace korvi::phylo
