#pragma once

#include "analyzer_profile.h"
#include "condition_check.h"
#include "scan_if.h"

// ceqcheck: the check for assignments in C if-conditions. The application
// title holds full-width quotation marks; the caption has plain spaces around
// "==" instead.
inline constexpr AnalyzerProfile kCeqcheckProfile{
    .id = "ceqcheck",
    .scan = &kIfScan,
    .preciseScan = &kConditionScan,
    .marksSource = false,
    .applicationTitle = "C语言‘==’错误分析器",
    .windowCaption = "C语言 == 错误分析器",
    .left = 313,
    .top = 74,
    .clientWidth = 692,
    .clientHeight = 537,
    .sourcePaneTitle = "源代码",
    .openFilter = "Lang C|*.c;*.cpp|ALl File|*.*",
    .openDefaultExt = "*.c",
    .importFilter = "",
    .exportFilter = "",
    .exportExtension = "",
    .consoleName = "ceqcheck-cli",
    .purpose = "Lists the C 'if' lines that hold '=' but neither '==' nor '!=' (the report of ceqcheck).",
    .sourceExtensions = ".c .h",
};
