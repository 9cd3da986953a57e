# Os dois comandos do README: make run e make test.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
NORMAL := build/normal
SANIT := build/sanitizers
CMAKE_GERAR := cmake -G Ninja -Wno-dev

.PHONY: all deps build test test-normal test-sanitizers test-tsan run bench fuzz clean windows deb testar-deb captura-windows bench-windows

all: build

deps:
	@bash scripts/instalar-dependencias.sh

build: deps
	$(CMAKE_GERAR) -S . -B $(NORMAL) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBE_WERROR=ON
	cmake --build $(NORMAL) -j $(JOBS)

# No fim, os testes que ficaram de fora nesta máquina (sem direito de montar, sem o locale).
test: deps test-normal test-sanitizers test-tsan
	@bash scripts/ctest-resumo.sh resumo $(NORMAL) $(SANIT) $(TSAN)

# O fuso do processo não muda resultado nenhum: a suíte roda também em São Paulo, com o fuso de
# hoje e com a regra do horário de verão que vigorou até 2019.
FUSOS_TESTE := 'America/Sao_Paulo' '<-03>3<-02>,M11.1.0/0,M2.3.0/0'

CTEST := bash scripts/ctest-resumo.sh rodar

test-normal: build
	$(CTEST) $(NORMAL) normal -j $(JOBS)
	@n=0; for fuso in $(FUSOS_TESTE); do \
		n=$$((n + 1)); echo "== ctest com TZ=$$fuso"; \
		TZ="$$fuso" $(CTEST) $(NORMAL) "fuso$$n" -j $(JOBS) || exit 1; \
	done

test-sanitizers: deps
	$(CMAKE_GERAR) -S . -B $(SANIT) -DCMAKE_BUILD_TYPE=Debug -DORBE_SANITIZE=ON -DORBE_BENCH=OFF -DORBE_WERROR=ON
	cmake --build $(SANIT) -j $(JOBS)
	$(CTEST) $(SANIT) sanitizadores -j $(JOBS)

# O ThreadSanitizer no núcleo e nos testes dele (sem janela, benchmarks nem fuzz), com vários
# núcleos na execução; o setarch -R deixa o mapa de memória onde o TSan do GCC 12 o espera.
TSAN := build/tsan
NUCLEOS_TSAN ?= 4
test-tsan: deps
	$(CMAKE_GERAR) -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBE_TSAN=ON -DORBE_JANELA=OFF -DORBE_BENCH=OFF -DORBE_WERROR=ON
	cmake --build $(TSAN) -j $(JOBS)
	ORBE_NUCLEOS=$(NUCLEOS_TSAN) TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		setarch "$$(uname -m)" -R $(CTEST) $(TSAN) tsan -j $(JOBS)

run: build
	@bash scripts/executar.sh $(NORMAL)

bench: build
	@bash bench/rodar.sh $(NORMAL)

# Fuzzing com o libFuzzer (clang): fora do make test. FUZZ_SEGUNDOS por alvo, em paralelo.
FUZZ := build/fuzz
FUZZ_SEGUNDOS ?= 60
FUZZ_ALVOS ?= xlsx xlsx_partes xlsb xls ods arquivo_criticas listas_referencia regras_campo
fuzz: deps
	$(CMAKE_GERAR) -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBE_FUZZ=ON -DORBE_WERROR=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORBE_JANELA=OFF -DORBE_BENCH=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_ALVOS))
	bash fuzz/rodar.sh $(abspath $(FUZZ)) $(FUZZ_SEGUNDOS) $(FUZZ_ALVOS)

# Windows x64 pelo mingw-w64 (dependências e Qt em cache em ~/.cache/orbe-windows): programas,
# .zip e instalador em build/windows/pacote. JOBS_QT núcleos na primeira construção do Qt.
JOBS_QT ?= $(JOBS)
windows:
	JOBS=$(JOBS) JOBS_QT=$(JOBS_QT) bash scripts/windows/construir.sh build/windows

# A janela de Windows sob wine num X virtual, depois de uma execução sobre a planilha de exemplo.
captura-windows: windows
	bash scripts/windows/capturar-janela.sh build/windows

# orbe-validar.exe sob wine contra o build do Linux, lado a lado, na pesquisa de 100 000 linhas.
bench-windows: windows build
	bash bench/comparar-windows.sh $(NORMAL) build/windows

# Pacote Debian (Release) em build/deb; testar-deb o instala num Debian 12 mínimo (debootstrap, root).
deb:
	JOBS=$(JOBS) bash scripts/debian/construir-deb.sh build/deb

testar-deb: deb
	bash scripts/debian/testar-deb.sh "$$(ls -t build/deb/*.deb | head -n 1)"

clean:
	rm -rf build
