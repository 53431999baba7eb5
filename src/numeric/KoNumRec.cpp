/*
 * Provides dense linear algebra: solving and inverting with full pivoting, eigenvalues by Jacobi
 * rotations, and a singular value decomposition. The routines overwrite their input matrix, so a
 * caller that needs it later must copy it first. JacobiEigen alternates FindAboveThreshold and
 * JacobiRotate under a falling threshold. SVDecompose drives the Svd class: run() reduces the
 * matrix to two diagonals, forms U and V from the stored reflections, then shrinks the active
 * block from the bottom with steps built on GivensRotation, and results() copies U and V out
 * afterwards.
 */
#include "numeric/KoNumRec.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "numeric/MatB.h"

namespace korvi::numeric {

// Solves A x = b by Gaussian elimination, leaving x in b. False means that no nonzero pivot was
// left, with A and b partly reduced. For rows (1, 4) and (2, 0) with b = (6, 4), the pivot 4
// exchanges the columns, back substitution ends with b = (1, 2), and the last loop swaps it to x =
// (2, 1).
bool SolveLinearFullPivot(Matrix& A, std::vector<double>& b, int n) {
    RequireShape(A, n, n, "SolveLinearFullPivot");
    if (b.size() < static_cast<std::size_t>(std::max(n, 0)))
        RaiseError(errnum::SubscriptOutOfRange, "SolveLinearFullPivot");
    if (n <= 0) return true;
    std::vector<int> pivotCol(n);
    for (int i = 0; i < n - 1; ++i) {
        double big = 0.0;
        int pr = i;
        pivotCol[i] = i;
        for (int r = i; r < n; ++r)
            for (int c = i; c < n; ++c)
                if (std::fabs(A(r, c)) > big) {
                    big = std::fabs(A(r, c));
                    pr = r;
                    pivotCol[i] = c;
                }
        if (big == 0.0) return false;
        // Whole columns move, finished rows included, because back substitution still reads their
        // coefficients. The exchange also renames two unknowns, which pivotCol records.
        if (pivotCol[i] != i)
            for (int r = 0; r < n; ++r) std::swap(A(r, i), A(r, pivotCol[i]));
        if (pr != i) {
            for (int c = i; c < n; ++c) std::swap(A(i, c), A(pr, c));
            std::swap(b[i], b[pr]);
        }
        const double p = A(i, i);
        for (int j = i + 1; j < n; ++j) A(i, j) /= p;
        b[i] /= p;
        for (int g = i + 1; g < n; ++g) {
            // A(g, i) is not zeroed, because the update of b[g] below still needs it as the
            // multiplier.
            for (int k = i + 1; k < n; ++k) A(g, k) -= A(g, i) * A(i, k);
            b[g] -= A(g, i) * b[i];
        }
    }
    if (A(n - 1, n - 1) == 0.0) return false;
    b[n - 1] /= A(n - 1, n - 1);
    for (int e = n - 2; e >= 0; --e) {
        double sum = 0.0;
        for (int j = e + 1; j < n; ++j) sum += b[j] * A(e, j);
        b[e] -= sum;
    }
    pivotCol[n - 1] = n - 1;
    // Exchanges are undone last to first, since a later one acted on the order the earlier ones
    // had left.
    for (int i = n - 1; i >= 0; --i)
        if (pivotCol[i] != i) std::swap(b[i], b[pivotCol[i]]);
    return true;
}

// Inverts A in place by Gauss-Jordan elimination with full pivoting. On false A is left partly
// transformed.
bool drinv(Matrix& A, int n) {
    RequireShape(A, n, n, "drinv");
    std::vector<int> rowOf(std::max(n, 0)), colOf(std::max(n, 0));
    for (int k = 0; k < n; ++k) {
        double big = 0.0;
        rowOf[k] = k;
        colOf[k] = k;
        for (int i = k; i < n; ++i)
            for (int j = k; j < n; ++j)
                if (std::fabs(A(i, j)) > big) {
                    big = std::fabs(A(i, j));
                    rowOf[k] = i;
                    colOf[k] = j;
                }
        // The pivot counts as zero when adding it to 1 changes nothing, at about 1.1e-16 or below.
        // The test is absolute, so it depends on the scale of A.
        if (big + 1.0 == 1.0) return false;
        if (rowOf[k] != k)
            for (int j = 0; j < n; ++j) std::swap(A(k, j), A(rowOf[k], j));
        if (colOf[k] != k)
            for (int i = 0; i < n; ++i) std::swap(A(i, k), A(i, colOf[k]));
        // The order of steps matters: the pivot becomes its reciprocal, row k is scaled by it, the
        // other rows use the old column k, and only then is column k itself replaced.
        A(k, k) = 1.0 / A(k, k);
        for (int j = 0; j < n; ++j)
            if (j != k) A(k, j) *= A(k, k);
        for (int i = 0; i < n; ++i) {
            if (i == k) continue;
            for (int j = 0; j < n; ++j)
                if (j != k) A(i, j) -= A(i, k) * A(k, j);
        }
        for (int i = 0; i < n; ++i)
            if (i != k) A(i, k) = -A(i, k) * A(k, k);
    }
    // A column exchange in A is a row exchange in its inverse and the reverse, so the two records
    // change roles here.
    for (int k = n - 1; k >= 0; --k) {
        if (colOf[k] != k)
            for (int j = 0; j < n; ++j) std::swap(A(k, j), A(colOf[k], j));
        if (rowOf[k] != k)
            for (int i = 0; i < n; ++i) std::swap(A(i, k), A(i, rowOf[k]));
    }
    return true;
}

namespace {

// One Jacobi rotation of the pair (l, m), l < m, annihilating A(m, l).
void JacobiRotate(Matrix& A, Matrix& V, int n, int l, int m) {
    // omega is the sine of twice the angle and s the sine of the angle, which stays within 45
    // degrees. With A(l, l) = A(m, m) = 2 and A(m, l) = 1, omega = -1 and s2 = 0.5, and the
    // diagonal becomes 3 at l and 1 at m.
    const double lambda = -A(m, l);
    const double mu = (A(l, l) - A(m, m)) / 2.0;
    double omega = lambda / std::sqrt(lambda * lambda + mu * mu);
    if (mu < 0.0) omega = -omega;
    const double s = omega / std::sqrt(2.0 * (1.0 + std::sqrt(1.0 - omega * omega)));
    const double s2 = s * s;
    const double c2 = 1.0 - s2;
    const double c = std::sqrt(c2);
    const double oldMM = A(m, m);
    A(m, m) = c2 * A(m, m) + s2 * A(l, l) + omega * A(m, l);
    A(l, l) = s2 * oldMM + c2 * A(l, l) - omega * A(m, l);
    A(m, l) = 0.0;
    A(l, m) = 0.0;
    // Rows and then columns get the same rotation, which keeps the two triangles equal;
    // FindAboveThreshold reads only the lower one.
    for (int i = 0; i < n; ++i) {
        if (i == l || i == m) continue;
        const double oldMi = A(m, i);
        A(m, i) = c * A(m, i) + s * A(l, i);
        A(l, i) = c * A(l, i) - s * oldMi;
    }
    for (int j = 0; j < n; ++j) {
        if (j == l || j == m) continue;
        const double oldJm = A(j, m);
        A(j, m) = c * A(j, m) + s * A(j, l);
        A(j, l) = c * A(j, l) - s * oldJm;
    }
    for (int j = 0; j < n; ++j) {
        const double oldJm = V(j, m);
        V(j, m) = s * V(j, l) + c * V(j, m);
        V(j, l) = c * V(j, l) - s * oldJm;
    }
}

// Finds the first element of the strict lower triangle, in row order, whose
// magnitude exceeds thr; false when there is none.
bool FindAboveThreshold(const Matrix& A, int n, double thr, int& l, int& m) {
    // The loops run on the caller's l and m, which therefore hold the position when true is
    // returned.
    for (m = 1; m < n; ++m) {
        const double* row = A.row(m);
        for (l = 0; l < m; ++l)
            if (std::fabs(row[l]) > thr) return true;
    }
    return false;
}

}  // namespace

namespace {

// The matrix is made from the user's values (their covariances, say): values
// that large leave it without eigenvalues a double can hold.
[[noreturn]] void RefuseHugeMatrix() {
    Refuse(errnum::Overflow, "JacobiEigen",
           "The data's values are too large: the matrix made from them is beyond the range of a double. Please "
           "rescale the data (divide every value by a power of 10, say).");
}

}  // namespace

// Diagonalises A, whose symmetry is assumed and not tested. The diagonal ends as the eigenvalues,
// unsorted, and column k of V is the eigenvector for A(k, k). A cancellation leaves by exception,
// with A possibly half rotated.
void JacobiEigen(Matrix& A, int n, Matrix& V, double tolerance, ProgressSink* progress) {
    RequireShape(A, n, n, "JacobiEigen");
    if (!(tolerance > 0.0)) RaiseError(errnum::InvalidCall, "JacobiEigen");
    V.reset(n, n);
    for (int i = 0; i < n; ++i) V(i, i) = 1.0;
    if (progress) progress->setRange(0, 10000);
    // A non-finite element would keep the threshold test from ever ending.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (!std::isfinite(A(i, j))) RefuseHugeMatrix();
    double sumSq = 0.0;
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) sumSq += A(i, j) * A(i, j);
    const double norm = std::sqrt(2.0 * sumSq);
    // Finite elements can still overflow when squared, and an infinite threshold would never fall
    // below the tolerance.
    if (!std::isfinite(norm)) RefuseHugeMatrix();
    // The threshold starts at the off-diagonal norm over n and is divided by n after each round.
    // With n = 3, norm 9 and tolerance 0.5 it takes the values 3, 1 and 1/3, and the round at 1/3
    // is the last.
    double thr = norm / n;
    long long passes = 0;
    for (;;) {
        int l = 0;
        int m = 0;
        for (;;) {
            if (progress) progress->setValue(static_cast<double>(++passes % 10000));
            ThrowIfCancelled("JacobiEigen");
            if (!FindAboveThreshold(A, n, thr, l, m)) break;
            JacobiRotate(A, V, n, l, m);
        }
        if (thr < tolerance) return;
        thr /= n;
    }
}

// Finds c and s that turn (a, b) into (r, 0). a receives r, with the sign of the larger of the two
// in magnitude, while b keeps its old value, so callers must set it anew before using it. For (3,
// 4): r = 5, c = 0.6, s = 0.8.
void GivensRotation(double& a, double& b, double& c, double& s) {
    if (std::fabs(a) + std::fabs(b) == 0.0) {
        c = 1.0;
        s = 0.0;
        a = 0.0;
        return;
    }
    const double roe = std::fabs(a) > std::fabs(b) ? a : b;
    const double r = std::copysign(std::sqrt(a * a + b * b), roe);
    c = a / r;
    s = b / r;
    a = r;
}

namespace {

// The decomposition's working state in the 1-based notation of the method:
// x(i, j), u(i, j), v(i, j) and the vectors s, e, work indexed from 1.
class Svd {
public:
    // X is reduced in the caller's storage. The vectors have two spare elements, for the unused
    // index 0 and for one index past the larger dimension.
    Svd(Matrix& X, int n, int p)
        : X_(X), n_(n), p_(p), ncu_(std::min(n, p)), U_(n, std::min(n, p)), V_(p, p),
          s_(std::max(n, p) + 2, 0.0), e_(std::max(n, p) + 2, 0.0), work_(std::max(n, p) + 2, 0.0) {}

    bool run(double tol, int maxIter);
    void results(Matrix& U, Matrix& VT);

private:
    double& x(int i, int j) { return X_(i - 1, j - 1); }
    double& u(int i, int j) { return U_(i - 1, j - 1); }
    double& v(int i, int j) { return V_(i - 1, j - 1); }

    void reduce(int nct, int nrt);
    void formU(int nct);
    void formV(int nrt);
    static void rotate(Matrix& M, int rows, int a, int b, double cs, double sn);
    void rotateU(int a, int b, double cs, double sn) { rotate(U_, n_, a, b, cs, sn); }
    void rotateV(int a, int b, double cs, double sn) { rotate(V_, p_, a, b, cs, sn); }
    void chaseNegligibleLast(int l, int m);
    void splitAtNegligible(int l, int m);
    void qrStep(int l, int m);
    void converge(int l, int mm);

    Matrix& X_;
    int n_, p_, ncu_;
    Matrix U_, V_;
    std::vector<double> s_, e_, work_;
};

void Svd::rotate(Matrix& M, int rows, int a, int b, double cs, double sn) {
    if (cs == 1.0 && sn == 0.0) return;
    for (int i = 0; i < rows; ++i) {
        const double ya = M(i, a - 1);
        const double yb = M(i, b - 1);
        M(i, a - 1) = cs * ya + sn * yb;
        M(i, b - 1) = -sn * ya + cs * yb;
    }
}

// Reduces X to two diagonals with reflections from the left and the right in turn. s receives the
// diagonal and e the elements above it; the reflection vectors go to U and V for formU and formV.
void Svd::reduce(int nct, int nrt) {
    auto& s = s_;
    auto& e = e_;
    auto& work = work_;
    const int n = n_, p = p_;
    const int lu = std::max(nct, nrt);
    for (int l = 1; l <= lu; ++l) {
        if (l <= nct) {
            double sum = 0.0;
            for (int i = l; i <= n; ++i) sum += x(i, l) * x(i, l);
            s[l] = std::sqrt(sum);
            if (s[l] != 0.0) {
                // Taking the sign of x(l, l) makes 1 + x(l, l) at least 1, so nothing cancels. For
                // a column (3, 4), s = 5, the vector becomes (1.6, 0.8) and s ends as -5.
                if (x(l, l) != 0.0) s[l] = std::copysign(std::fabs(s[l]), x(l, l));
                for (int i = l; i <= n; ++i) x(i, l) /= s[l];
                x(l, l) = 1.0 + x(l, l);
            }
            s[l] = -s[l];
        }
        for (int j = l + 1; j <= p; ++j) {
            if (l <= nct && s[l] != 0.0) {
                double dot = 0.0;
                for (int i = l; i <= n; ++i) dot += x(i, l) * x(i, j);
                const double t = -dot / x(l, l);
                for (int i = l; i <= n; ++i) x(i, j) += t * x(i, l);
            }
            e[j] = x(l, j);
        }
        if (l <= nct)
            for (int i = l; i <= n; ++i) u(i, l) = x(i, l);
        if (l <= nrt) {
            double sum = 0.0;
            for (int i = l + 1; i <= p; ++i) sum += e[i] * e[i];
            e[l] = std::sqrt(sum);
            if (e[l] != 0.0) {
                if (e[l + 1] != 0.0) e[l] = std::copysign(std::fabs(e[l]), e[l + 1]);
                for (int i = l + 1; i <= p; ++i) e[i] /= e[l];
                e[l + 1] = 1.0 + e[l + 1];
            }
            e[l] = -e[l];
            if (l + 1 <= n && e[l] != 0.0) {
                for (int i = l + 1; i <= n; ++i) work[i] = 0.0;
                for (int j = l + 1; j <= p; ++j)
                    for (int i = l + 1; i <= n; ++i) work[i] += x(i, j) * e[j];
                for (int j = l + 1; j <= p; ++j)
                    for (int i = l + 1; i <= n; ++i) x(i, j) -= work[i] * e[j] / e[l + 1];
            }
            for (int i = l + 1; i <= p; ++i) v(i, l) = e[i];
        }
    }
}

// Turns the stored vectors into U itself, last to first: column l still holds its vector while
// that is applied to the finished columns on its right, and only then becomes a column of U.
void Svd::formU(int nct) {
    const int n = n_;
    for (int j = nct + 1; j <= ncu_; ++j) {
        for (int i = 1; i <= n; ++i) u(i, j) = 0.0;
        u(j, j) = 1.0;
    }
    for (int l = nct; l >= 1; --l) {
        if (s_[l] != 0.0) {
            for (int j = l + 1; j <= ncu_; ++j) {
                double t = 0.0;
                for (int i = l; i <= n; ++i) t -= u(i, l) * u(i, j) / u(l, l);
                for (int i = l; i <= n; ++i) u(i, j) += t * u(i, l);
            }
            for (int i = l; i <= n; ++i) u(i, l) = -u(i, l);
            u(l, l) = 1.0 + u(l, l);
            for (int i = 1; i < l; ++i) u(i, l) = 0.0;
        } else {
            for (int i = 1; i <= n; ++i) u(i, l) = 0.0;
            u(l, l) = 1.0;
        }
    }
}

// Works as formU does, but the vector of step l begins at row l + 1, so column l becomes a unit
// vector once its vector has been used.
void Svd::formV(int nrt) {
    const int p = p_;
    for (int l = p; l >= 1; --l) {
        if (l <= nrt && e_[l] != 0.0)
            for (int j = l + 1; j <= p; ++j) {
                double t = 0.0;
                for (int i = l + 1; i <= p; ++i) t -= v(i, l) * v(i, j) / v(l + 1, l);
                for (int i = l + 1; i <= p; ++i) v(i, j) += t * v(i, l);
            }
        for (int i = 1; i <= p; ++i) v(i, l) = 0.0;
        v(l, l) = 1.0;
    }
}

// s[m] is 0 here, so e[m - 1] can be rotated out through the columns of V, from k = m - 1 up to l.
// The next pass of run() then finds e[m - 1] zero and takes s[m] as converged.
void Svd::chaseNegligibleLast(int l, int m) {
    double f = e_[m - 1];
    e_[m - 1] = 0.0;
    for (int k = m - 1; k >= l; --k) {
        double cs, sn;
        GivensRotation(s_[k], f, cs, sn);
        if (k != l) {
            f = -sn * e_[k - 1];
            e_[k - 1] = cs * e_[k - 1];
        }
        rotateV(k, m, cs, sn);
    }
}

// s[l - 1] is 0 here, so e[l - 1] can be rotated out through the columns of U, moving right until
// it leaves the block at m. The block then splits in two.
void Svd::splitAtNegligible(int l, int m) {
    double f = e_[l - 1];
    e_[l - 1] = 0.0;
    for (int k = l; k <= m; ++k) {
        double cs, sn;
        GivensRotation(s_[k], f, cs, sn);
        f = -sn * e_[k];
        e_[k] = cs * e_[k];
        rotateU(k, l - 1, cs, sn);
    }
}

void Svd::qrStep(int l, int m) {
    auto& s = s_;
    auto& e = e_;
    // Scaling by the largest magnitude keeps the squares and products below in range.
    const double scale = std::max({std::fabs(s[m]), std::fabs(s[m - 1]), std::fabs(e[m - 1]),
                                   std::fabs(s[l]), std::fabs(e[l])});
    const double sm = s[m] / scale, smm1 = s[m - 1] / scale, emm1 = e[m - 1] / scale;
    const double sl = s[l] / scale, el = e[l] / scale;
    const double b = ((smm1 - sm) * (smm1 + sm) + emm1 * emm1) / 2.0;
    const double c = (sm * emm1) * (sm * emm1);
    double shift = 0.0;
    if (b != 0.0 || c != 0.0) {
        shift = std::sqrt(b * b + c);
        // Giving the root the sign of b keeps b + shift from cancelling.
        if (b < 0.0) shift = -shift;
        shift = c / (b + shift);
    }
    double f = (sl - sm) * (sl + sm) - shift;
    double g = sl * el;
    // Each k removes the element that breaks the two-diagonal form and creates the next one
    // further down. The first rotation acts on columns and goes to V, the second on rows and goes
    // to U.
    for (int k = l; k <= m - 1; ++k) {
        double cs, sn;
        GivensRotation(f, g, cs, sn);
        if (k != l) e[k - 1] = f;
        f = cs * s[k] + sn * e[k];
        e[k] = cs * e[k] - sn * s[k];
        g = sn * s[k + 1];
        s[k + 1] = cs * s[k + 1];
        rotateV(k, k + 1, cs, sn);
        GivensRotation(f, g, cs, sn);
        s[k] = f;
        f = cs * e[k] + sn * s[k + 1];
        s[k + 1] = -sn * e[k] + cs * s[k + 1];
        g = sn * e[k + 1];
        e[k + 1] = cs * e[k + 1];
        // With more columns than rows k can reach n_, and U has no column k + 1 then.
        if (k < n_) rotateU(k, k + 1, cs, sn);
    }
    e[m - 1] = f;
}

// Makes s[l] positive by negating its column of V, then moves it down past larger values. Those
// after it are already in descending order, so 2 before 5 and 3 becomes 5, 3, 2.
void Svd::converge(int l, int mm) {
    auto& s = s_;
    if (s[l] < 0.0) {
        s[l] = -s[l];
        for (int i = 1; i <= p_; ++i) v(i, l) = -v(i, l);
    }
    while (l != mm && s[l] < s[l + 1]) {
        std::swap(s[l], s[l + 1]);
        if (l < p_)
            for (int i = 1; i <= p_; ++i) std::swap(v(i, l), v(i, l + 1));
        if (l < n_)
            for (int i = 1; i <= n_; ++i) std::swap(u(i, l), u(i, l + 1));
        ++l;
    }
}

bool Svd::run(double tol, int maxIter) {
    const int n = n_, p = p_;
    auto& s = s_;
    auto& e = e_;
    // nct and nrt count the column and row reflections, and mm is the order of the bidiagonal
    // matrix. n = 5, p = 3 gives 3, 1 and 3; n = 2, p = 4 gives 1, 2 and 3.
    const int nct = std::min(n - 1, p);
    const int nrt = std::max(0, std::min(p - 2, n));
    const int mm = std::min(p, n + 1);
    reduce(nct, nrt);

    int m = mm;
    // The reflections stop short of the last corner, so its elements are fetched from X before X
    // is cleared.
    if (nct < p) s[nct + 1] = x(nct + 1, nct + 1);
    if (n < m) s[m] = 0.0;
    if (nrt + 1 < m) e[nrt + 1] = x(nrt + 1, m);
    // qrStep and splitAtNegligible read e[m], which must be 0 at the end of the block.
    e[m] = 0.0;

    formU(nct);
    formV(nrt);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) X_(i, j) = 0.0;

    // The budget counts QR steps for one singular value; each converged value renews it.
    int stepsLeft = maxIter;
    while (m != 0 && stepsLeft != 0) {
        // Searches upward from the bottom for a negligible e[l]. l ends at 0 when there is none,
        // and l = m - 1 means that s[m] stands alone.
        int l = m - 1;
        for (; l >= 1; --l) {
            if (e[l] == 0.0) break;
            if (std::fabs(e[l]) <= tol * (std::fabs(s[l]) + std::fabs(s[l + 1]))) {
                e[l] = 0.0;
                break;
            }
        }
        enum { NegligibleLast = 1, Split = 2, QrStep = 3, Converged = 4 } kase;
        if (l == m - 1) {
            kase = Converged;
        } else {
            // Looks for a negligible s in the block l + 1..m, measured against its neighbours in
            // e; elements of e outside the block are left out.
            int ls = m;
            for (; ls > l; --ls) {
                if (s[ls] == 0.0) break;
                const double test = (ls != m ? std::fabs(e[ls]) : 0.0) + (ls != l + 1 ? std::fabs(e[ls - 1]) : 0.0);
                if (std::fabs(s[ls]) <= tol * test) {
                    s[ls] = 0.0;
                    break;
                }
            }
            if (ls == l) {
                kase = QrStep;
            } else if (ls == m) {
                kase = NegligibleLast;
            } else {
                kase = Split;
                l = ls;
            }
        }
        ++l;
        switch (kase) {
        case NegligibleLast: chaseNegligibleLast(l, m); break;
        case Split: splitAtNegligible(l, m); break;
        case QrStep:
            qrStep(l, m);
            --stepsLeft;
            break;
        case Converged:
            converge(l, mm);
            stepsLeft = maxIter;
            --m;
            break;
        }
    }

    const int k = std::min(n, p);
    // On success the elements of e written below are 0, so X ends as the diagonal of singular
    // values; otherwise they show what was left.
    for (int i = 1; i <= k; ++i) x(i, i) = s[i];
    for (int i = 1; i < k; ++i) x(i, i + 1) = e[i];
    if (n < p) x(k, k + 1) = e[k];
    return m == 0;
}

void Svd::results(Matrix& U, Matrix& VT) {
    for (int i = 0; i < n_; ++i)
        for (int j = 0; j < ncu_; ++j) U(i, j) = U_(i, j);
    for (int i = 0; i < p_; ++i)
        for (int j = 0; j < p_; ++j) VT(i, j) = V_(j, i);
}

}  // namespace

// Shapes are checked before X is touched. On false the unfinished factors are still written to U
// and VT.
bool SVDecompose(Matrix& X, int n, int p, Matrix& U, Matrix& VT, double tol, int maxIter) {
    if (n < 1 || p < 1) RaiseError(errnum::InvalidCall, "SVDecompose");
    RequireShape(X, n, p, "SVDecompose");
    RequireShape(U, n, std::min(n, p), "SVDecompose");
    RequireShape(VT, p, p, "SVDecompose");
    Svd svd(X, n, p);
    const bool converged = svd.run(tol, maxIter);
    svd.results(U, VT);
    return converged;
}

}  // namespace korvi::numeric
