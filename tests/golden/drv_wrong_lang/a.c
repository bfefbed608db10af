/* The line reads the same in C and C++, so it favours neither. */
int a;
