
[FB]
S::S() = default;
void g(int x) {
 /* function begin */
[FnB]
 {
 [SB1]
 switch (x) { default:
 	[DP2] x = 1; }
 } }/* function end */
 [FE]
 

[FiE]
