/* One global with no call or condition for an alias to act on. */
int x;
