/* A valid declaration, so a refusal cannot come from the source text. */
int a;
