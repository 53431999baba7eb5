#include "numeric/MatB.h"

namespace korvi::numeric {

double TriangleMax(const Matrix& m, int n) {
    double largest = m.at(0, 0);
    for (int i = 1; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            if (m.at(i, j) > largest) largest = m(i, j);
    return largest;
}

}  // namespace korvi::numeric
