
[FB]
A::A() : x(1), y(2) {
 /* function begin */
[FnB]
 }/* function end */
 [FE]
 

[FiE]
