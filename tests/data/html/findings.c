/* 检查条件 <script>alert(1)</script> */
#include <stdio.h>

int main(void) {
  int a = 0, b = 1;
  /* The condition assigns, and the printed text holds an ampersand and angle brackets. */
  if (a = b) printf("相等 & <b>\n");
  if (a == b) return 2;
  } else if (a=b && "x<y") {
	if (b = 2) return 3;
  return 0;
}
