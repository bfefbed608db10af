
[FB]
enum class LogSeverity : int;
enum struct Level : unsigned char;
class Sink : public Base {
[CB]
  int n;
[CE]
};
int f() {
 /* function begin */
[FnB]
 {
 [FR]
 return 1;
 } }/* function end */
 [FE]
 

[FiE]
