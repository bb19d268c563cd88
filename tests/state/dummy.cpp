// An empty program that returns 0 without doing any work.
int main(){}
