/* With no function here, only the texts at file begin and end are added. */
int a;
