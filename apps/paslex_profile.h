#pragma once

#include "analyzer_profile.h"
#include "scan_pascal.h"

// paslex: the Pascal lexical analyser's window.
inline constexpr AnalyzerProfile kPaslexProfile{
    .id = "paslex",
    .applicationTitle = "词法分析器",
    .windowCaption = "Pascal代码词法分析器",
    .left = 282,
    .top = 108,
    .clientWidth = 692,
    .clientHeight = 533,
    .sourcePaneTitle = "Pascal 源代码",
    .openFilter = "",
    .openDefaultExt = "",
    .importFilter = "(.txt)|*.txt",
    .exportFilter = "(.txt)|*.txt",
    .scan = ScanPascal,
};
