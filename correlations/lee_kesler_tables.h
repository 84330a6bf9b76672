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

// Below Tr = 1 the tables hold the liquid root's values wherever Pr is at or
// above the simple fluid's Lee–Kesler vapour pressure,
//   ln Pr_sat = 5.92714 − 6.09648/Tr − 1.28862·ln Tr + 0.169347·Tr⁶,
// and the vapour root's below it. Per row, the first column holding a
// liquid value (LK_PR_COUNT: none), the same in both tables.
extern const int LK_FIRST_LIQUID_COLUMN[LK_TR_COUNT];

inline bool lk_liquid_cell(int row, int column) { return column >= LK_FIRST_LIQUID_COLUMN[row]; }

}  // namespace vireo

#endif
