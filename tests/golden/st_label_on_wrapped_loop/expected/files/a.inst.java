
[FB]
class L {
[CB]
  void f(int[][] rows) {
  /* function begin */
[FnB]

    { /* For loop wrapping */
    outer: for (int[] r : rows) { /* Begin for loop body */
    [JF2];
     {
      continue outer;
    }
    } /* End For loop body */
    [JF3];
    } /* End for loop wrapping */
    inner: for (;[C4/5];) break inner;
  }/* function end */
  [FE]
  
[CE]
}

[FiE]
