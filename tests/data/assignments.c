/* 检查条件 */
int main(void) {
  int a = 0, b = 1;
  if (a = b) return 1;
  if (a == b) return 2;
  if (a <= b) return 3;
  return 0;
}
