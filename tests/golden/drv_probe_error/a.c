/* A failing probe text must not keep this line out of the copy. */
int a;
