#pragma once

// Whether this program's blocks of a megabyte and more start on a 2 MB page
// and fill whole ones (large_blocks.cpp): so in the console tools, but
// under AddressSanitizer.
bool LargeBlocksInHugePages();
