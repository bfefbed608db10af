
[FB]
void m(int[] list) {
 /* function begin */
[FnB]

  { /* For loop wrapping */
  for (int s : list) { /* Begin for loop body */
  [JF2];
   foo(s);
  } /* End For loop body */
  [JF3];
  } /* End for loop wrapping */
  for (int i = 0;[C4/5]; i++) foo(i);
  for (i = 0;[C6/7]) foo(i);
  synchronized (list) {
  	[EX8] foo(1); }
}/* function end */
[FE]

public synchronized void n() {
 /* function begin */
[FnB]
 }/* function end */
 [FE]
 

[FiE]
