/*
 * Builds, reshapes and bounds-checks a matrix held in one row-major vector, whose length must stay
 * rows_ * cols_ for the index arithmetic to hold.
 */
#include "numeric/Matrix.h"

#include "foundation/RaiseError.h"

namespace korvi::numeric {

Matrix::Matrix(std::initializer_list<std::initializer_list<double>> rows)
    : rows_(rows.size()), cols_(rows.size() ? rows.begin()->size() : 0) {
    data_.reserve(rows_ * cols_);
    for (const auto& r : rows) {
        // The first row fixes the column count, so {{1, 2}, {3}} is refused at its second row.
        if (r.size() != cols_) RaiseError(errnum::SubscriptOutOfRange, "Matrix");
        data_.insert(data_.end(), r.begin(), r.end());
    }
}

double& Matrix::at(std::size_t r, std::size_t c) {
    if (r >= rows_ || c >= cols_) RaiseError(errnum::SubscriptOutOfRange, "Matrix");
    return (*this)(r, c);
}

double Matrix::at(std::size_t r, std::size_t c) const {
    if (r >= rows_ || c >= cols_) RaiseError(errnum::SubscriptOutOfRange, "Matrix");
    return (*this)(r, c);
}

void Matrix::reset(std::size_t rows, std::size_t cols, double fill) {
    rows_ = rows;
    cols_ = cols;
    data_.assign(rows * cols, fill);
}

}  // namespace korvi::numeric
