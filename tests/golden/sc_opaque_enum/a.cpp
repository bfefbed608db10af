// The enum heads end in semicolons, so neither may be taken for a class.
enum class LogSeverity : int;
enum struct Level : unsigned char;
class Sink : public Base {
  int n;
};
int f() { return 1; }
