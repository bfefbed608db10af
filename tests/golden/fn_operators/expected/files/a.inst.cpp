
[FB]
bool operator==(const A& a, const A& b) {
 /* function begin */
[FnB]
 {
 [FR]
 return true;
 } }/* function end */
 [FE]
 
int A::operator()(int i) {
 /* function begin */
[FnB]
 }/* function end */
 [FE]
 

[FiE]
