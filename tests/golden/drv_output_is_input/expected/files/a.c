/* No [FB] or [FiE] may show up here: the source stays untouched. */
int a;
