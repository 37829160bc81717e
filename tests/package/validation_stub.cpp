// Plays the setup program's executable image in the validation test packages: any PE image
// serves, the tests never run it.
int wmain()
{
    return 0;
}
