#!/usr/bin/perl
# Lê um arquivo .res (o que o windres tira de um .exe ou de um objeto) e escreve, uma por linha:
#   grupo NOME                        o primeiro grupo de ícones (o que o Explorer mostra)
#   icone LARGURAxALTURA BITS FORMATO cada imagem dele
#   versao CHAVE=VALOR                VS_FIXEDFILEINFO (arquivo, produto, tipo) e cada texto
#   traducao IDIOMA PAGINA            o VarFileInfo (hexadecimal)
#   manifesto ARQUIVO                 o manifesto 1, gravado em ARQUIVO (segundo argumento)
# Uso: ler_recursos.pl RECURSOS.res SAIDA_MANIFESTO
use strict;
use warnings;
use Encode qw(decode encode);

my ($arquivo, $saidaManifesto) = @ARGV;
die "Uso: $0 RECURSOS.res SAIDA_MANIFESTO\n" unless $arquivo && $saidaManifesto;
open(my $f, '<:raw', $arquivo) or die "$arquivo: $!\n";
my $res = do { local $/; <$f> };
close $f;

sub alinhar { my $p = shift; return ($p + 3) & ~3; }

# Um tipo ou nome de recurso: 0xFFFF e um número, ou um texto UTF-16 terminado em zero.
sub idRecurso {
    my ($p) = @_;
    my $w = unpack('v', substr($res, $p, 2));
    return (unpack('v', substr($res, $p + 2, 2)), $p + 4) if $w == 0xFFFF;
    my $fim = $p;
    $fim += 2 while unpack('v', substr($res, $fim, 2)) != 0;
    return (decode('UTF-16LE', substr($res, $p, $fim - $p)), $fim + 2);
}

my %recursos;  # "tipo/nome" => dados
my @grupos;    # nomes dos grupos de ícones, na ordem do arquivo
my $p = 0;
while ($p + 8 <= length $res) {
    my ($tamanho, $cabecalho) = unpack('VV', substr($res, $p, 8));
    my ($tipo, $q) = idRecurso($p + 8);
    my ($nome) = idRecurso($q);
    $recursos{"$tipo/$nome"} = substr($res, $p + $cabecalho, $tamanho) if $tamanho > 0;
    push @grupos, $nome if $tipo eq '14' && $tamanho > 0;
    $p = alinhar($p + $cabecalho + $tamanho);
}

# A ordem do diretório de recursos: nomes (em maiúsculas, por ordem) antes dos números.
my @ordenados = sort { ($a =~ /^\d+$/) <=> ($b =~ /^\d+$/) or ($a =~ /^\d+$/ ? $a <=> $b : $a cmp $b) } @grupos;
if (@ordenados) {
    print "grupo $ordenados[0]\n";
    my $grupo = $recursos{"14/$ordenados[0]"};
    my $quantidade = unpack('v', substr($grupo, 4, 2));
    for my $i (0 .. $quantidade - 1) {
        my ($l, $a, undef, undef, undef, $bits, undef, $id) = unpack('CCCCvvVv', substr($grupo, 6 + 14 * $i, 14));
        my $imagem = $recursos{"3/$id"} // '';
        my $formato = substr($imagem, 0, 8) eq "\x89PNG\r\n\x1a\n" ? 'png' : 'bmp';
        printf "icone %dx%d %d %s\n", $l || 256, $a || 256, $bits, length $imagem ? $formato : 'ausente';
    }
}

# VS_VERSIONINFO: nós com comprimento, tamanho do valor, tipo, chave UTF-16 e filhos alinhados.
sub lerNo {
    my ($dados, $inicio, $caminho) = @_;
    my ($comprimento, $tamanhoValor, $tipoValor) = unpack('vvv', substr($dados, $inicio, 6));
    my $fimChave = $inicio + 6;
    $fimChave += 2 while unpack('v', substr($dados, $fimChave, 2)) != 0;
    my $chave = decode('UTF-16LE', substr($dados, $inicio + 6, $fimChave - $inicio - 6));
    my $valor = alinhar($fimChave + 2);
    my $bytesValor = $tipoValor == 1 ? 2 * $tamanhoValor : $tamanhoValor;
    if ($chave eq 'VS_VERSION_INFO' && $bytesValor >= 52) {
        my @v = unpack('V13', substr($dados, $valor, 52));
        printf "versao ArquivoFixo=%d.%d.%d.%d\n", $v[2] >> 16, $v[2] & 0xFFFF, $v[3] >> 16, $v[3] & 0xFFFF;
        printf "versao ProdutoFixo=%d.%d.%d.%d\n", $v[4] >> 16, $v[4] & 0xFFFF, $v[5] >> 16, $v[5] & 0xFFFF;
        printf "versao TipoFixo=%d\n", $v[9];
    } elsif ($caminho =~ m{^VS_VERSION_INFO/StringFileInfo/([0-9A-Fa-f]{8})$}) {
        my $bloco = $1;
        my $texto = decode('UTF-16LE', substr($dados, $valor, $bytesValor));
        $texto =~ s/\0+$//;
        print 'versao ', encode('UTF-8', "$bloco/$chave=$texto"), "\n";
    } elsif ($chave eq 'Translation') {
        my @pares = unpack('v*', substr($dados, $valor, $bytesValor));
        printf "traducao %04x %d\n", shift @pares, shift @pares while @pares >= 2;
    }
    my $filho = alinhar($valor + $bytesValor);
    my $fim = $inicio + $comprimento;
    while ($filho + 6 < $fim) {
        my $tamanhoFilho = unpack('v', substr($dados, $filho, 2));
        last if $tamanhoFilho == 0;
        lerNo($dados, $filho, $caminho eq '' ? $chave : "$caminho/$chave");
        $filho = alinhar($filho + $tamanhoFilho);
    }
}
lerNo($recursos{'16/1'}, 0, '') if $recursos{'16/1'};

if (my $manifesto = $recursos{'24/1'}) {
    open(my $m, '>:raw', $saidaManifesto) or die "$saidaManifesto: $!\n";
    print $m $manifesto;
    close $m;
    print "manifesto $saidaManifesto\n";
}
