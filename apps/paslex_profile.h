#pragma once

#include "analyzer_profile.h"
#include "scan_pascal.h"

// paslex: the Pascal lexical analyser.
inline constexpr AnalyzerProfile kPaslexProfile{
    .id = "paslex",
    .scan = &kPascalScan,
    .preciseScan = nullptr,
    .marksSource = true,
    .applicationTitle = "词法分析器",
    .windowCaption = "Pascal代码词法分析器",
    .left = 282,
    .top = 108,
    .clientWidth = 692,
    .clientHeight = 533,
    .sourcePaneTitle = "Pascal 源代码",
    .openFilter = "",
    .openDefaultExt = "",
    .importFilter = "(.txt)|*.txt|Pascal 源程序|*.pas;*.pp;*.dpr;*.lpr;*.inc|所有文件|*",
    .exportFilter = "(.txt)|*.txt",
    .exportExtension = ".txt",
    .consoleName = "paslex-cli",
    .purpose = "Lists every token of a Pascal source with its category (the report of paslex).",
    .sourceExtensions = ".pas .pp .dpr .lpr .inc",
};
