
[FB]
auto f = [](int* v) { { /* For loop wrapping */
 for (int x : w) { /* Begin for loop body */
 [JF2];
  v[x] = 0;
 } /* End For loop body */
 [JF3];
 } /* End for loop wrapping */ };
int g;

[FiE]
