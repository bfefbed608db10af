
[FB]
class L {
[CB]
  void f(java.util.List<?> rows) {
  /* function begin */
[FnB]

    java.util.Map<String, ?> m = null;
    { /* For loop wrapping */
    members:
    for (Object r : rows) { /* Begin for loop body */
    [JF2];
     {
      continue members;
    }
    } /* End For loop body */
    [JF3];
    } /* End for loop wrapping */
  }/* function end */
  [FE]
  
[CE]
}

[FiE]
