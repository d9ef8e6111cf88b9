// Decimal numbers in the escape sequences the terminal host writes.
#pragma once

// Writes value (not negative) in decimal at out, without a terminator;
// gives the number of characters written, at most 10.
inline int put_decimal(char* out, int value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}
