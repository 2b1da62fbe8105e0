// EngineOutputs: the names of the files the engines write into the working folder, in one
// place for both sides: the engines write them, the analysis run and the result windows read
// them.
//   inter.tbl   the inter-drug tables (Ostrel1)
//   limits.in   Ostrel1's hand-over to Ostrel12 (LimitsFile), no result of its own
//   inter.plt   the inter-drug graphs (Ostrel12)
//   intra.tbl, intra.plt   the intra-drug table and graphs (Ostrel8)
#pragma once

namespace EngineOutputs {

inline constexpr const char* kInterTableFile = "inter.tbl";
inline constexpr const char* kInterGraphFile = "inter.plt";
inline constexpr const char* kLimitsFile = "limits.in";
inline constexpr const char* kIntraTableFile = "intra.tbl";
inline constexpr const char* kIntraGraphFile = "intra.plt";

} // namespace EngineOutputs
