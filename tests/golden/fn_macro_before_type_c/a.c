/* The struct before p declares a parameter, so the next brace opens g. */
int g(p) struct s *p; { return 0; }
DECLARE(x) struct t { int a; };
