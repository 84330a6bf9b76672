// The Lee–Kesler residual isobaric heat capacity tables (Lee & Kesler,
// AIChE J. 21 (1975) 510), on their grids of reduced temperature and reduced
// pressure: the simple-fluid term (Cp − Cp°)⁽⁰⁾/R and the deviation term
// (Cp − Cp°)⁽¹⁾/R, dimensionless, one row per reduced temperature. A cell
// without a value holds -1.
//
// The tables are the library's copy of data/lee-kesler/*.csv; a unit test
// compares them with the CSV files cell by cell.
#ifndef VIREO_CORRELATIONS_LEE_KESLER_TABLES_H
#define VIREO_CORRELATIONS_LEE_KESLER_TABLES_H

namespace vireo {

inline constexpr int LK_TR_COUNT = 40;
inline constexpr int LK_PR_COUNT = 15;

// Marks a cell of the tables that holds no value.
inline constexpr double LK_NO_VALUE = -1.0;

extern const double LK_TR_GRID[LK_TR_COUNT];
extern const double LK_PR_GRID[LK_PR_COUNT];
extern const double LK_CP_RESIDUAL_SIMPLE[LK_TR_COUNT][LK_PR_COUNT];
extern const double LK_CP_RESIDUAL_DEVIATION[LK_TR_COUNT][LK_PR_COUNT];

}  // namespace vireo

#endif
