/* Nothing here looks like a macro call, so the line is copied unchanged. */
int a;
