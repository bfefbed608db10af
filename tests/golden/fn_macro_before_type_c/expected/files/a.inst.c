
[FB]
int g(p) struct s *p; {
 /* function begin */
[FnB]
 {
 [FR]
 return 0;
 } }/* function end */
 [FE]
 
DECLARE(x) struct t {
 [CB] int a; [CE]
 };

[FiE]
