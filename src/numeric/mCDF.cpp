#include "numeric/mCDF.h"

#include <boost/math/distributions/fisher_f.hpp>

#include "foundation/StrUtil.h"
#include "stats/StatDescriptive.h"

namespace korvi::numeric {

double InverseCDF(double p, int df1, int df2) {
    if (df1 < 1 || df2 < 1 || !(p > 0 && p < 1))
        stats::PropagateAndRaise("InverseCDF", "Input values invalid. P = " + PlainNumberText(p) + "; DF1 = " +
                                                   std::to_string(df1) + "; DF2 = " + std::to_string(df2));
    // The exact quantile: a bracket on [0.01, 100] would hand back a bound
    // as the critical value whenever the true one lies outside it.
    return boost::math::quantile(boost::math::complement(boost::math::fisher_f_distribution<double>(df1, df2), p));
}

}  // namespace korvi::numeric
