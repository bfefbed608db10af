/* The text is valid by itself and gives no cause for an error. */
int a;
