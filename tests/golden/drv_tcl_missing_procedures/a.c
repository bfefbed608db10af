/* No function or condition, so no probe inside a body is called for. */
int a;
