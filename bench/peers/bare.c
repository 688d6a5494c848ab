/* The least a console program costs under the same Wine: it starts and
   ends. The fixed-costs benchmark compares lumex's start-up with it. */
int main(void) { return 0; }
