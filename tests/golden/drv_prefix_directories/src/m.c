/* Its copy is expected as gen/m_i.c below this directory, src. */
int a;
